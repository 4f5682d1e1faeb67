# Installs the Debian packages the games, their generator and their tests need.
# Sourced by play.sh and check.sh; does nothing when everything is present.
RUVO_PACKAGES="build-essential cmake pkg-config liballegro4-dev allegro4-doc libgtest-dev libgmock-dev
  libbenchmark-dev xvfb xdotool x11-utils imagemagick sox python3 procps util-linux
  clang-14 libclang-rt-14-dev valgrind"

ruvo_install_deps() {
    local missing=()
    local p
    for p in $RUVO_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}
