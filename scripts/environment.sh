# Sourced by the other scripts: installs missing Debian packages and builds a preset.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(
  g++ cmake ninja-build ccache pkg-config
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libxml2-dev libzip-dev zlib1g-dev libeigen3-dev libfmt-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfuse3-dev
)

# install PACKAGE...: as root, or through sudo. Standard output stays free for results.
install() {
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || as_root=(sudo)
  echo "Installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -qq >&2 </dev/null
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -qq -y --no-install-recommends "${missing[@]}" >&2 </dev/null
}

# build PRESET [TARGET...]: silent unless it fails. Builds that start together take turns.
build() {
  local preset=$1 folder=$root/build
  shift
  [[ $preset == release ]] || folder+=-$preset
  install "${build_packages[@]}"
  mkdir -p "$folder"
  (
    flock 9
    cd "$root"
    if [[ ! -f $folder/build.ninja ]]; then
      echo "Building Pelorin ($preset); the first time takes a few minutes." >&2
      cmake --preset "$preset" >"$folder/build.log" 2>&1 || { cat "$folder/build.log" >&2; exit 1; }
    fi
    cmake --build --preset "$preset" --target "${@:-all}" >"$folder/build.log" 2>&1 ||
      { cat "$folder/build.log" >&2; exit 1; }
  ) 9>"$folder/build.lock" </dev/null
}
