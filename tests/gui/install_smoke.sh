#!/usr/bin/env bash
# The build as a user installs it: the shipped files lie beside the built programs
# (<build>/share/corv), "cmake --install" puts both programs into <prefix>/bin and the
# shipped files into <prefix>/share/corv, and the installed programs find them there.
# corv is started headless with an adapter that does not exist, so that it copies the
# shipped files into its new program folder and ends by itself; mirrix is started
# headless and ended by SIGTERM. Neither may say that it cannot copy shipped files.
set -euo pipefail
cmake=$1
build=$2
resources=$3
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
fail() {
  echo "$1"
  exit 1
}

# The same files, byte for byte, in the build tree's share folder.
(cd "$resources" && find . -type f) | while read -r f; do
  cmp -s "$resources/$f" "$build/share/corv/$f" || fail "build tree: share/corv/$f missing or stale"
done

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.txt" || { cat "$work/install.txt"; fail "install failed"; }
test -x "$prefix/bin/corv" || fail "no bin/corv installed"
test -x "$prefix/bin/mirrix" || fail "no bin/mirrix installed"
(cd "$resources" && find . -type f) | while read -r f; do
  cmp -s "$resources/$f" "$prefix/share/corv/$f" || fail "install: share/corv/$f missing or different"
done

# The responder the web server hands out is the installed mirrix.
cmp -s "$prefix/bin/mirrix" "$prefix/share/corv/MIRRIX/Mirrix.Exe" || fail "install: share/corv/MIRRIX/Mirrix.Exe is not bin/mirrix"

# corv from the prefix, headless, ends at once: the adapter cannot be chosen (exit code 2)
# or, without the capabilities, the rights check refuses (exit code 1). Both come after
# the shipped files were copied.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/corv" --headless --program-dir "$work/home" \
  --adapter corv-no-such-if0 >"$work/corv.out" 2>"$work/corv.err"
rc=$?
set -e
if [ "$rc" -ne 1 ] && [ "$rc" -ne 2 ]; then
  cat "$work/corv.out" "$work/corv.err"
  fail "installed corv ended with $rc"
fi
if grep -q "Cannot copy the shipped files" "$work/corv.err"; then
  cat "$work/corv.err"
  fail "installed corv did not find its shipped files"
fi
for f in ENG.INI HELP/Corv-E.htm HELP/networkconfig-E.htm IPCONFIG_language_strings.txt MIRRIX/index.htm; do
  cmp -s "$resources/$f" "$work/home/$f" || fail "the program folder did not get $f"
done
cmp -s "$prefix/bin/mirrix" "$work/home/MIRRIX/Mirrix.Exe" || fail "the program folder did not get MIRRIX/Mirrix.Exe"
echo "installed corv copied its shipped files from $prefix/share/corv and ended with $rc"

# mirrix from the prefix, headless, idle until SIGTERM.
mkdir -p "$work/mirrix"
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/mirrix" --headless --program-dir "$work/mirrix" \
  >"$work/mirrix.out" 2>"$work/mirrix.err" &
pid=$!
for _ in $(seq 1 100); do
  grep -qs "Corvameter UDP Echo program started." "$work/mirrix/MIRRIX_LOG.TXT" && break
  sleep 0.1
done
grep -qs "Corvameter UDP Echo program started." "$work/mirrix/MIRRIX_LOG.TXT" || fail "installed mirrix did not start"
kill -TERM "$pid"
wait "$pid" || fail "installed mirrix did not end cleanly on SIGTERM"
pid=""
if grep -q "Cannot copy the shipped files" "$work/mirrix.err"; then
  cat "$work/mirrix.err"
  fail "installed mirrix looked for shipped files"
fi
echo "installed mirrix ran headless and ended cleanly"
