#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util_data.h"
#include "platform/message_box.h"
#include "platform/test_app.h"
#include "shell/mframe.h"
#include "shell/program_folder.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/view_attr.h"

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

    // Posts 2026 with a view record of that kind (market 0, instrument 3) and waits until the page
    // shows it; null when it did not.
    TMultiViewChild* ShowViewOfKind(TMFrame& f, int kind)
    {
        VIEW_ATTR_12 record;
        InitViewAttr(kind, &record);
        record.SetKeyBytes(0, 0, 3);
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), static_cast<const void*>(&record), sizeof record);
        if (!f.PageHost() || !PostMessage(f.Handle(), 2026, 0, 0, bytes))
            return nullptr;
        TMultiViewChild* view = nullptr;
        PumpUntil([&] { return (view = f.PageHost()->FindViewOfKind(kind, true)) != nullptr; });
        return view;
    }

    ProgramFolder folder;
    std::unique_ptr<TUtilData> settings;
    std::unique_ptr<TMFrame> frame;
    std::vector<std::string> boxes;
    int answer = IDNO;
};
