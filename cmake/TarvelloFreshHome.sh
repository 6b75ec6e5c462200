#!/bin/sh
# Runs one ctest entry in a home of its own, made fresh for each run:
#   TarvelloFreshHome.sh <folder> <program> [arguments...]
# Entries run side by side and one after another; none sees what another left.
set -e
home="$1"
shift
if [ -e "$home" ]; then
    # A test may leave a folder it made read-only behind.
    chmod -R u+rwx "$home" 2>/dev/null || true
    rm -rf "$home"
fi
mkdir -p "$home/home" "$home/config" "$home/config-dirs" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home/home"
export XDG_CONFIG_HOME="$home/config"
export XDG_CONFIG_DIRS="$home/config-dirs"
export XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime"
exec "$@"
