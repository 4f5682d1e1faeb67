# Installs the Debian packages the games need, and those their tests need.
# Sourced by play.sh (ruvo_install_deps play) and check.sh (ruvo_install_deps check);
# does nothing when everything is present.

# Building and playing: the compiler, CMake, the library, and xmessage, which
# the library runs to show a start-up error in a message box.
RUVO_PLAY_PACKAGES="build-essential cmake pkg-config liballegro4-dev x11-utils"

# Everything else check.sh runs: the manual, the unit-test and benchmark
# libraries, the X server, key sender and screenshots of the end-to-end tests,
# sox for the data tests, ImageMagick for the contact sheet and pictures, clang
# with libFuzzer, and valgrind.
RUVO_CHECK_PACKAGES="allegro4-doc libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool
  imagemagick sox python3 procps util-linux clang-14 libclang-rt-14-dev valgrind"

# ruvo_install_deps play|check: check installs both lists.
ruvo_install_deps() {
    local wanted="$RUVO_PLAY_PACKAGES"
    case "${1:-}" in
        play) ;;
        check) wanted="$wanted $RUVO_CHECK_PACKAGES" ;;
        *) echo "ruvo_install_deps: play or check, not '${1:-}'" >&2; return 2 ;;
    esac
    local missing=()
    local p
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}
