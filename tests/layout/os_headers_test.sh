#!/usr/bin/env bash
# Operating-system headers belong to platform/ and to the per-system files
# (*_posix.cpp, *_windows.cpp, *_winsock.cpp) beside an interface; the
# native Windows window in win32/ is Win32 by nature, and the settings'
# registry store (settings/registry_profile.cpp) is the Windows one. Anywhere else one
# ties shared code to one system, so this check fails on it.
set -euo pipefail
cd "$1"
headers='arpa/|sys/|netinet/|net/|unistd\.h|windows\.h|winsock2\.h|ws2tcpip\.h|iphlpapi\.h|mswsock\.h|poll\.h|fcntl\.h|ifaddrs\.h|netdb\.h|signal\.h|termios\.h|pthread\.h|dlfcn\.h|commctrl\.h|windowsx\.h|shellapi\.h|shlobj\.h|io\.h'
found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)" \
          protocol discovery presentation settings ui tools --include='*.cpp' --include='*.h' \
        | grep -vE '^[^:]*_(posix|windows|winsock)\.cpp:|^settings/registry_profile\.cpp:' || true)
if [ -n "$found" ]; then
  echo "Operating-system headers outside platform/ and the per-system files:"
  echo "$found"
  exit 1
fi
