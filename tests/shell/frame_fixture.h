#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util_data.h"
#include "platform/message_box.h"
#include "platform/test_app.h"
#include "shell/mframe.h"
#include "shell/program_folder.h"

// A program folder with the given SETTING.INI, its settings, the message boxes recorded (each
// answered with `answer`), and the main window opened offline. A fixture that writes files the
// settings read passes startSettings = false and calls StartSettings() once they are written.
class FrameFixture : public ::testing::Test {
protected:
    explicit FrameFixture(const std::string& setting = "[Parameter]\r\nLastTheme=0\r\n", bool startSettings = true)
        : folder(setting)
    {
        TestAppEnvironment::Get();
        if (startSettings)
            StartSettings();
    }
    ~FrameFixture() override
    {
        frame.reset();
        SetMessageBoxHandler({});
        SetUtilData(nullptr);
    }

    void StartSettings()
    {
        settings = std::make_unique<TUtilData>();
        SetUtilData(settings.get());
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return answer;
        });
    }

    TMFrame& Open(bool connect = false)
    {
        TMFrameOptions options;
        options.connect = connect;
        frame = std::make_unique<TMFrame>(nullptr, options);
        return *frame;
    }

    ProgramFolder folder;
    std::unique_ptr<TUtilData> settings;
    std::unique_ptr<TMFrame> frame;
    std::vector<std::string> boxes;
    int answer = IDNO;
};
