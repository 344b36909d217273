/*
 * Runs the program from start-up checks to the end of the event loop. WinMain sets up Qt, moves to
 * the program folder, stops with a message if that folder cannot be used, and then cleans up,
 * warns and opens the main window. The order matters: the checks use relative paths, and the
 * settings object must exist before its user folder is cleaned and measured.
 */
#include "shell/startup.h"

#include <exception>
#include <memory>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QIcon>

#include "core/time64.h"
#include "core/util_data.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/system_time.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box_ui.h"
#include "shell/mframe.h"
#include "shell/startup_checks.h"

namespace {

constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_TOPMOST;
constexpr UINT kWarningBox = MB_OK | MB_ICONWARNING | MB_TOPMOST;

const char kPathTooDeep[] = "Vemo安装路径太深，无法正常运行。  ";
const char kNoWriteAccess[] =
    "由于以下原因，Vemo无法正常运行:\n\n    * 您没有写入Vemo安装目录的权限。\n\n解决问题的方法:\n\n"
    "    * 重新安装Vemo，并将安装路径设置为“C:\\”、“D:\\”等根目录。\n";
// The updater's hand-over would run a downloaded program unchecked; the user installs it instead.
const char kUpdateByHand[] = "有一个已下载的更新等待完成。Vemo不会自动运行更新程序，请手动安装该更新。  ";

// limitText is display text only and must be kept in step with the minFree passed beside it.
void WarnOnLowDiskSpace(const std::string &folder, uint64_t minFree, const char *limitText)
{
    const std::string warning = startup::LowDiskSpaceWarning(folder, minFree, limitText);
    if (!warning.empty())
        MessageBox(0, warning, "警告", kWarningBox);
}

CTime64 LocalToday()
{
    SYSTEMTIME now {};
    GetLocalTime(&now);
    return CTime64(now.wYear, now.wMonth, now.wDay);
}

int RunMainWindow(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Vemo"));
    if (FileExists(SystemPath(".\\vemoico.ico"))) {
        const QIcon icon(QString::fromStdString(SystemPath(".\\vemoico.ico")));
        if (!icon.isNull())
            QApplication::setWindowIcon(icon);
    }
    // The frame is owned here and MFrame merely points at it. It is destroyed when this function
    // returns or throws, while the settings object in WinMain still exists.
    auto frame = std::make_unique<TMFrame>();
    MFrame = frame.get();
    // FormCreate chose the state: maximised, or the saved position.
    frame->show();
    app.exec();
    return 0;
}

} // namespace

int WinMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs (OK, Cancel, the print dialog) speak the terminal's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    InstallMessageBoxUi();
    InstallWindowDrawing();  // light windows draw into back buffers shown by widgets

    const std::string programFolder = ProgramFolder();
    if (programFolder.empty() || !SetCurrentDirectory(programFolder)) {
        MessageBox(0, kPathTooDeep, "错误", kErrorBox);
        return 0;
    }
    if (!startup::CheckWriteAccess()) {
        MessageBox(0, kNoWriteAccess, "错误", kErrorBox);
        return 0;
    }

    // The settings object settles the user folder; it lives until the program ends.
    auto utilData = std::make_unique<TUtilData>();
    SetUtilData(utilData.get());
    startup::RemoveInterruptedSaves(GetCurrentDirectory(), utilData->UserPath());

    // A pending update is only announced; start-up then continues.
    if (startup::IsUpdatePending())
        MessageBox(0, kUpdateByHand, "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);

    WarnOnLowDiskSpace(GetCurrentDirectory(), startup::kProgramFolderMinFree, "20M");
    WarnOnLowDiskSpace(utilData->UserPath(), startup::kUserFolderMinFree, "10M");
    startup::PurgeBrokerLogs(GetCurrentDirectory(), LocalToday());

    // An exception that leaves the main window's run is shown to the user, and the clean-up below
    // still follows.
    try {
        RunMainWindow(app);
    } catch (const std::exception &error) {
        MessageBox(0, error.what(), "错误", kErrorBox);
    }

    // Withdraws the shared pointer before utilData is destroyed at return.
    SetUtilData(nullptr);
    return 0;
}
