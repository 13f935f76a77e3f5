// quillmere.exe: the desktop program on Windows, a native window over the
// same engine as the Linux one.
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include <commctrl.h>

#include "discovery/worker.h"
#include "platform/socket.h"
#include "platform/wide_text.h"
#include "settings/registry_profile.h"
#include "settings/user_settings.h"
#include "presentation/window_texts.h"
#include "win32/main_window.h"
#include "win32/resource_ids.h"
#include "win32/win32_worker_host.h"

using namespace quillmere;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), win32::WindowControlClasses};
    InitCommonControlsEx(&controls);
    win32::updateDiscoveryMessage();
    win32::finishedDiscoveryMessage();

    if (platform::startSocketLibrary() != 0) {
        MessageBoxW(nullptr, platform::wideText(texts::SocketsFailed).c_str(),
                    platform::wideText(DesktopProgramName).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }

    // Neither the window nor the host is ever deleted: a discovery cycle
    // still running when the program ends may post to them.
    auto* profile = new RegistryProfile();
    setReplyPort(replyPortSetting(*profile));
    applyQuietWaitSetting(*profile);
    auto* mainWindow = new win32::MainWindow(*profile);
    if (mainWindow->create() == nullptr) {
        std::_Exit(-1);
    }
    auto* host = new win32::Win32WorkerHost(mainWindow->handle(), *profile);
    mainWindow->setWorkerHost(host);
    startDiscoveryWorker(*host);

    HACCEL keys = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_MAIN));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND window = mainWindow->handle();
        if (TranslateAcceleratorW(window, keys, &message) || IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The worker is not waited for, and nothing it may use is torn down.
    std::fflush(nullptr);
    std::_Exit(0);
}
