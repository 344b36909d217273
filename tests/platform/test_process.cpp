/*
 * Starts programs through StartProcess in a temporary folder and judges the result by the files
 * they leave, polling with WaitForFile because the program may still be running.
 */
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/process.h"
#include "temp_folder.h"

namespace {

bool WaitForFile(const std::string& path)
{
    // 300 tries 10 ms apart: about 3 seconds at least.
    for (int i = 0; i < 300; ++i) {
        if (FileExists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Process, ArgumentsReachTheProgramUnchanged)
{
    TempFolder dir;
    // Shell syntax in an argument is only a file name here.
    const std::string odd = "a b;touch c'$(d)|e";
    // touch handles its arguments in order, so "second" appearing means the odd name was handled
    // too.
    ASSERT_TRUE(StartProcess("/usr/bin/touch", {dir.Path(odd), dir.Path("second")}));
    EXPECT_TRUE(WaitForFile(dir.Path("second")));
    EXPECT_EQ(dir.Entries().size(), 2u);
    EXPECT_TRUE(FileExists(dir.Path(odd)));

    EXPECT_FALSE(StartProcess(dir.Path("filecopy.exe"), {"-start:vemo"}));
    dir.Write("plain.txt", "not a program");
    EXPECT_FALSE(StartProcess(dir.Path("plain.txt"), {}));
    EXPECT_FALSE(StartProcess("", {}));
}

}  // namespace
