#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Corv needs.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev libpcap-dev
  # the protected e-mail password (AES-256-GCM)
  libssl-dev
  # graphs: Qt Charts, GIF files (giflib), and an independent reader of the pictures;
  # Qt6Charts' CMake package needs Qt6OpenGL's, which qt6-charts-dev does not pull in
  qt6-charts-dev libqt6opengl6-dev libgif-dev imagemagick
  # printing the results table: Qt6PrintSupport's CMake package comes with qt6-base-dev;
  # the tests read the PDF printouts back with pdftotext and pdftoppm
  poppler-utils
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth python3
  # the web pages we write are opened in a real browser (headless, in a network namespace
  # of the test's own) to see that their pictures, links and text reach a reader
  chromium
  # mirrix: window titles read by its smoke test, GLib reading its autostart entry
  x11-utils python3-gi gir1.2-glib-2.0
  # the network-namespace lab and its independent peers
  iproute2 iputils-ping procps libcap2-bin python3-scapy
  # the address scanner's lab peers: a DNS server with PTR names (dnsmasq-base: the
  # program without a service), UDP echo (socat), NetBIOS names (nmbd comes with samba,
  # nmblookup with samba-common-bin, which samba pulls in)
  dnsmasq-base socat samba samba-common-bin
  # the results database: Debian's SQLite shell runs each export's command file
  sqlite3
  # the export to a shared PostgreSQL server (libpq) and its local outbox (SQLite)
  libpq-dev libsqlite3-dev
  # the PostgreSQL server the export tests start for themselves, from a temporary folder
  postgresql
  # alarm mails (libcurl's SMTP with STARTTLS), the alarm sound (ALSA), and the SMTP
  # server the mail tests start on loopback
  libcurl4-openssl-dev libasound2-dev python3-aiosmtpd
  # the echo-agent web server (libmicrohttpd), and curl, the client its tests fetch with
  libmicrohttpd-dev curl
  # fuzzing (libFuzzer comes with clang's runtime)
  clang libclang-rt-14-dev
  # the programs at run time
  libqt6widgets6 libqt6printsupport6 libpcap0.8 libssl3 xdg-utils libcurl4 libasound2 libmicrohttpd12 libpq5
  libsqlite3-0
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

# samba's package starts and enables its servers (smbd, nmbd, samba-ad-dc) where systemd
# runs; the lab starts an nmbd of its own in a namespace and needs none of them, so a run
# that installed samba stops and disables them again.
if [[ " ${missing[*]} " == *" samba "* ]] && [ -d /run/systemd/system ]; then
  $SUDO systemctl disable --now smbd nmbd samba-ad-dc >/dev/null 2>&1 || true
  echo "install-deps: samba's servers (smbd, nmbd, samba-ad-dc) stopped and disabled; the lab starts its own nmbd"
fi

# postgresql's package makes a cluster of its own ("main", port 5432) and starts it. The
# tests never use it (their servers run from temporary folders on ports chosen free), so
# it would do no harm; a run that installed the package stops it (and, under systemd,
# keeps it from starting at boot), as with samba above.
if [[ " ${missing[*]} " == *" postgresql "* ]]; then
  if [ -d /run/systemd/system ]; then
    $SUDO systemctl disable --now postgresql >/dev/null 2>&1 || true
  elif [ -x /etc/init.d/postgresql ]; then
    $SUDO /etc/init.d/postgresql stop >/dev/null 2>&1 || true
  fi
  echo "install-deps: Debian's own PostgreSQL cluster (port 5432) stopped; the tests start servers of their own"
fi
