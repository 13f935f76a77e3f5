#!/usr/bin/env bash
# Builds the Debian packages from a clean copy of the tree, checks them with
# lintian (errors fail), installs them on this machine, checks every
# installed file, then purges them and checks that nothing is left. Root
# only, on a machine where Quillmere is not installed otherwise (CI).
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "package test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: it installs and purges the packages"
packages=(quillmere quillmere-cli quillmere-devsim)
for package in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed; then
        fail "$package is installed already; this test would replace and purge it"
    fi
done

# What the packages must install: path, package, how to check it.
expected=(
    /usr/bin/quillmere                                             quillmere        program
    /usr/bin/quillmere-cli                                         quillmere-cli    program
    /usr/bin/quillmere-devsim                                      quillmere-devsim program
    /usr/share/man/man1/quillmere.1.gz                             quillmere        manual
    /usr/share/man/man1/quillmere-cli.1.gz                         quillmere-cli    manual
    /usr/share/man/man1/quillmere-devsim.1.gz                      quillmere-devsim manual
    /usr/bin/quillmere-demo                                        quillmere-devsim demo
    /usr/share/man/man1/quillmere-demo.1.gz                        quillmere-devsim manual
    /usr/share/applications/quillmere.desktop                      quillmere        desktop
    /usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml       quillmere        metainfo
    /usr/share/bash-completion/completions/quillmere-cli           quillmere-cli    bash
    /usr/share/zsh/vendor-completions/_quillmere-cli               quillmere-cli    file
    /usr/share/icons/hicolor/scalable/apps/quillmere.svg           quillmere        svg
    /usr/share/icons/hicolor/16x16/apps/quillmere.png              quillmere        png
    /usr/share/icons/hicolor/22x22/apps/quillmere.png              quillmere        png
    /usr/share/icons/hicolor/24x24/apps/quillmere.png              quillmere        png
    /usr/share/icons/hicolor/32x32/apps/quillmere.png              quillmere        png
    /usr/share/icons/hicolor/48x48/apps/quillmere.png              quillmere        png
    /usr/share/icons/hicolor/64x64/apps/quillmere.png              quillmere        png
    /usr/share/icons/hicolor/128x128/apps/quillmere.png            quillmere        png
    /usr/share/icons/hicolor/256x256/apps/quillmere.png            quillmere        png
    /usr/lib/firewalld/services/quillmere.xml                      quillmere-cli    file
    /etc/ufw/applications.d/quillmere                              quillmere-cli    file
    /usr/share/doc/quillmere/copyright                             quillmere        file
    /usr/share/doc/quillmere/changelog.gz                          quillmere        file
    /usr/share/doc/quillmere-cli/copyright                         quillmere-cli    file
    /usr/share/doc/quillmere-cli/changelog.gz                      quillmere-cli    file
    /usr/share/doc/quillmere-devsim/copyright                      quillmere-devsim file
    /usr/share/doc/quillmere-devsim/changelog.gz                   quillmere-devsim file
)

# Everything of ours on the system, to show that the purge leaves nothing.
leftovers() { find /usr /etc /var/lib/dpkg/info -name '*quillmere*' 2>/dev/null | sort; }
[ -z "$(leftovers)" ] || fail "files of Quillmere are on this machine already: $(leftovers | head -3)"

out=$(mktemp -d)
installed=0
cleanup() {
    [ "$installed" -eq 0 ] || apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true
    rm -rf "$out"
}
trap cleanup EXIT

echo "-- building the packages"
start=$SECONDS
# The Windows programs as scripts/test-windows built them, when it did: CI need not build them twice.
windows_build=()
[ ! -f build-windows/CMakeCache.txt ] || windows_build=(--windows-build build-windows)
scripts/package --output "$out" "${windows_build[@]}" >"$out/build.log" 2>&1 || { tail -40 "$out/build.log" >&2; fail "scripts/package failed"; }
echo "   built in $(( SECONDS - start )) s: $(cd "$out" && ls ./*.deb | tr '\n' ' ')"
debs=()
for package in "${packages[@]}"; do
    debs+=("$(ls "$out/${package}"_*.deb)")
done

# Kept beside the packages: what they are built from and how, for an upload or an audit.
for kind in changes buildinfo; do
    described=$(ls "$out"/quillmere_*_"$(dpkg --print-architecture)".$kind 2>/dev/null) \
        || fail "scripts/package kept no .$kind file"
    for deb in "${debs[@]}"; do
        grep -q " $(basename "$deb")$" "$described" || fail "$(basename "$described") does not list $(basename "$deb")"
    done
done

echo "-- lintian"
lintian --fail-on error --info "${debs[@]}" >"$out/lintian.log" 2>&1 || { cat "$out/lintian.log" >&2; fail "lintian reports errors"; }
! grep -E 'unused-license-paragraph|dep5-copyright' "$out/lintian.log" || fail "debian/copyright has a fault lintian names"

version=$(sed -n 's/^project(Quillmere VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for deb in "${debs[@]}"; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb is not version $version"
    [ "$(dpkg-deb -f "$deb" Section)" = net ] || fail "$deb is not in section net"
done

# The command line must install on a machine without a desktop.
echo "-- the Windows download"
zip=$out/quillmere-cli-$version-windows-x86_64.zip
[ -f "$zip" ] || fail "scripts/package made no $(basename "$zip")"
listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listed" = "LICENSE.txt README.txt quillmere-cli.exe quillmere-devsim.exe " ] \
    || fail "$(basename "$zip") holds $listed"
unzip -q "$zip" -d "$out/windows"
for exe in quillmere-cli.exe quillmere-devsim.exe; do
    file "$out/windows/$exe" | grep -q 'PE32+ executable (console) x86-64' || fail "$exe is no 64-bit Windows program"
    # Only the system's own DLLs: nothing that would have to be shipped beside it.
    imports=$(x86_64-w64-mingw32-objdump -p "$out/windows/$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    for dll in $imports; do
        case $dll in
            kernel32.dll | msvcrt.dll | ws2_32.dll | iphlpapi.dll | advapi32.dll | shell32.dll | ole32.dll | user32.dll | api-ms-win-*) ;;
            *) fail "$exe needs $dll, which Windows does not have" ;;
        esac
    done
done
readme=$out/windows/README.txt
grep -q "^Quillmere $version for Windows" "$readme" || fail "README.txt does not name version $version"
grep -q 'netsh advfirewall firewall add rule .*remoteport=2362' "$readme" || fail "README.txt has no netsh firewall rule"
grep -q 'New-NetFirewallRule .*-RemotePort 2362' "$readme" || fail "README.txt has no PowerShell firewall rule"
[ "$(head -c 300 "$readme" | tr -cd '\r' | wc -c)" -gt 0 ] || fail "README.txt does not have Windows line ends"

echo "-- the Windows installer"
msi=$out/quillmere-$version-windows-x86_64.msi
[ -f "$msi" ] || fail "scripts/package made no $(basename "$msi")"
file "$msi" | grep -q 'MSI Installer' || fail "$(basename "$msi") is no Windows installer: $(file -b "$msi")"

echo "-- the Ansible collection"
collection=$out/quillmere-sites-$(echo "$version" | cut -d. -f1-3).tar.gz
[ -f "$collection" ] || fail "scripts/package made no $(basename "$collection")"
HOME=$out ansible-galaxy collection install -p "$out/collections" "$collection" >/dev/null \
    || fail "$(basename "$collection") does not install"
for module in device_facts device_settings device_reboot; do
    HOME=$out ANSIBLE_COLLECTIONS_PATH=$out/collections ansible-doc "quillmere.sites.$module" 2>&1 \
        | grep -q "^> QUILLMERE.SITES.${module^^} " || fail "ansible-doc does not show quillmere.sites.$module"
done
[ -f "$out/collections/ansible_collections/quillmere/sites/examples/site.yml" ] \
    || fail "$(basename "$collection") holds no example playbook"

cli_depends=$(dpkg-deb -f "$out"/quillmere-cli_*.deb Depends)
[[ $cli_depends != *libqt6gui* && $cli_depends != *libqt6widgets* ]] \
    || fail "quillmere-cli depends on Qt's GUI libraries: $cli_depends"
# On a server xdg-utils would pull in X11 and Mesa; only "open" uses it.
[ -z "$(dpkg-deb -f "$out"/quillmere-cli_*.deb Recommends)" ] || fail "quillmere-cli recommends packages"
[[ $(dpkg-deb -f "$out"/quillmere-cli_*.deb Suggests) == *xdg-utils* ]] || fail "quillmere-cli does not suggest xdg-utils"
# Without Qt's Wayland plugin a Wayland session falls back to XWayland.
[[ $(dpkg-deb -f "$out"/quillmere_*.deb Recommends) == *qt6-wayland* ]] || fail "quillmere does not recommend qt6-wayland"
# quillmere-demo sets up its namespace with ip, which minimal systems lack.
[[ $(dpkg-deb -f "$out"/quillmere-devsim_*.deb Recommends) == *iproute2* ]] || fail "quillmere-devsim does not recommend iproute2"

echo "-- installing"
# Minimal images tell dpkg to drop manual pages and documentation; ours are under test.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    -o 'DPkg::Options::=--path-include=/usr/share/man/*' -o 'DPkg::Options::=--path-include=/usr/share/doc/*' \
    "${debs[@]}" >"$out/install.log" 2>&1 \
    || { cat "$out/install.log" >&2; fail "the packages do not install"; }
installed=1

echo "-- checking the installed files"
for ((i = 0; i < ${#expected[@]}; i += 3)); do
    path=${expected[i]} package=${expected[i + 1]} kind=${expected[i + 2]}
    [ -f "$path" ] || fail "$path is missing"
    owner=$(dpkg-query -S "$path" | cut -d: -f1)
    [ "$owner" = "$package" ] || fail "$path belongs to $owner, not $package"
    case $kind in
        program)
            name=$(basename "$path")
            shown=$(env -u DISPLAY -u WAYLAND_DISPLAY "$name" --version) || fail "$name --version failed"
            [ "$shown" = "$name $version" ] || fail "$name --version printed \"$shown\"" ;;
        manual)
            warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$path" 2>&1 >/dev/null)
            [ -z "$warnings" ] || fail "$path: $warnings"
            [ "$(man -l "$path" 2>/dev/null | wc -l)" -gt 20 ] || fail "$path renders almost nothing" ;;
        demo)
            # The installed programs only, in a namespace of the demo's own.
            listed=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH=/usr/bin:/bin quillmere-demo --cli 2>"$out/demo.log") \
                || { cat "$out/demo.log" >&2; fail "quillmere-demo failed"; }
            [ "$(grep -c '00:0A:1B:00:10:0' <<<"$listed")" -eq 6 ] || fail "quillmere-demo listed: $listed"
            grep -q '^devsim: ready$' "$out/demo.log" || fail "quillmere-demo kept no simulator log apart" ;;
        desktop)
            desktop-file-validate "$path" || fail "$path does not validate" ;;
        metainfo)
            appstreamcli validate --no-net "$path" >"$out/appstream.log" 2>&1 \
                || { cat "$out/appstream.log" >&2; fail "$path does not validate"; }
            # The developer as this system's AppStream reads it (0.16 knows no <developer>).
            appstreamcli convert --format=yaml "$path" "$out/metainfo.yml" >/dev/null 2>&1 \
                || fail "$path cannot be read as AppStream data"
            grep -q '^DeveloperName:' "$out/metainfo.yml" || fail "$path names no developer AppStream $(appstreamcli --version | sed 's/.*: //') reads" ;;
        bash)
            # Loaded the way bash-completion loads it, and reading the installed program's options.
            completed=$(bash -c 'source /usr/share/bash-completion/bash_completion
                                 _completion_loader quillmere-cli
                                 complete -p quillmere-cli >/dev/null || exit 1
                                 COMP_LINE="quillmere-cli set-ip --no-r" COMP_POINT=27
                                 COMP_WORDS=(quillmere-cli set-ip --no-r) COMP_CWORD=2
                                 _quillmere_cli; echo "${COMPREPLY[*]}"') || fail "$path does not load in bash"
            [ "$completed" = --no-reboot ] || fail "$path completes \"set-ip --no-r\" to \"$completed\"" ;;
        png)
            size=$(basename "$(dirname "$(dirname "$path")")")
            file "$path" | grep -q "PNG image data, ${size/x/ x }," || fail "$path is not a ${size} PNG" ;;
        svg)
            grep -q '<svg' "$path" || fail "$path is no SVG" ;;
    esac
done
# Nothing installed that the table does not know.
for package in "${packages[@]}"; do
    while IFS= read -r path; do
        [ -d "$path" ] && continue
        [[ " ${expected[*]} " == *" $path "* ]] || fail "$package installs $path, which the table does not list"
    done < <(dpkg-query -L "$package")
done

echo "-- purging"
apt-get purge -y -qq "${packages[@]}" >"$out/purge.log" 2>&1 || { cat "$out/purge.log" >&2; fail "purge failed"; }
installed=0
[ -z "$(leftovers)" ] || fail "left after the purge: $(leftovers | tr '\n' ' ')"
echo "package test: passed"
