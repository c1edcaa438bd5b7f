# A signed release, made as the build makes one with a certificate, but from
# the files this build made and with a throwaway self-signed certificate:
# the .exe signed by cmake/Sign.cmake, Uninstall.exe and the installer by
# MakeInstaller.cmake, which has makensis sign each (and the uninstaller
# Uninstall.exe holds). osslsigncode accepts them all as signed by that
# certificate, the signed installer installs, what it installed runs, and
# the signed uninstaller removes it. The unsigned build the other scenarios
# install carries no signature.
# shellcheck source=../install-lib.sh
source "$here/install-lib.sh"
: "${VELK_SOURCE:?}" "${VELK_NSIS_IDENTITY:?}" "${VELK_MAKENSIS:?}"
for tool in osslsigncode openssl cmake; do
    command -v "$tool" >/dev/null || fail "no $tool (scripts/setup.sh installs it)"
done

signing=$work/signing
mkdir -p "$signing"
# The password goes in a file, as a release's does; the key never leaves
# this test's folder.
head -c 18 /dev/urandom | base64 >"$signing/password"
subject="$VELK_NAME Test Signer $$"
openssl req -x509 -newkey rsa:2048 -noenc -keyout "$signing/key.pem" -out "$signing/cert.pem" -days 2 \
    -subj "/CN=$subject" -addext extendedKeyUsage=codeSigning 2>/dev/null || fail "openssl made no certificate"
openssl pkcs12 -export -inkey "$signing/key.pem" -in "$signing/cert.pem" -out "$signing/cert.pfx" \
    -passout "file:$signing/password" || fail "openssl made no PFX"
sign_args=("-DVELK_SIGN_PFX=$signing/cert.pfx" "-DVELK_SIGN_PASSWORD_FILE=$signing/password"
           "-DVELK_SIGN_NAME=$VELK_NAME")

cp "$VELK_EXE" "$signing/VelkTime.exe"
cmake "-DFILE=$signing/VelkTime.exe" "${sign_args[@]}" -P "$VELK_SOURCE/cmake/Sign.cmake" >"$signing/sign.log" 2>&1 ||
    fail "signing the .exe failed: $(cat "$signing/sign.log")"
setup=$signing/$VELK_NAME-$VELK_VERSION-setup.exe
make_installer() {
    cmake "-DMAKENSIS=$VELK_MAKENSIS" "-DIDENTITY=$VELK_NSIS_IDENTITY" "-DICON=$VELK_SOURCE/forms/VelkTime.ico" \
        "${sign_args[@]}" "$@" -P "$VELK_SOURCE/installer/win32/MakeInstaller.cmake" >>"$signing/makensis.log" 2>&1 ||
        fail "makensis failed: $(tail -20 "$signing/makensis.log")"
}
make_installer "-DSCRIPT=$VELK_SOURCE/installer/win32/Uninstall.nsi" "-DOUTFILE=$signing/Uninstall.exe"
make_installer "-DSCRIPT=$VELK_SOURCE/installer/win32/VelkTime.nsi" "-DEXE=$signing/VelkTime.exe" \
    "-DUNINSTALLER=$signing/Uninstall.exe" "-DOUTFILE=$setup"

# Signed by this certificate, its chain checked against it alone.
expect_signed() {
    local out
    out=$(osslsigncode verify -CAfile "$signing/cert.pem" -in "$1" 2>&1) ||
        fail "$(basename "$1") is not signed by the test certificate: $(tail -5 <<<"$out")"
    grep -qF "Subject: /CN=$subject" <<<"$out" || fail "$(basename "$1") is signed by someone else"
    grep -qx "Signature verification: ok" <<<"$out" || fail "$(basename "$1"): the signature does not verify"
    log "$(basename "$1") is signed by $subject ($(stat -c %s "$1") bytes)"
}
expect_signed "$setup"

WINEDEBUG=-all wine "$setup" /S || fail "the signed installer ended with status $?"
install_paths
expect_signed "$dir/VelkTime.exe"
expect_signed "$dir/Uninstall.exe"
cmp -s "$dir/VelkTime.exe" "$signing/VelkTime.exe" || fail "the signed installer installed another VelkTime.exe"

# What it installed runs, as Windows starts it at sign-in.
start_from_run_value
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "the signed VelkTime has no taskbar entry"
shot signed-running
close_program "VelkTimeApp::VelkTime" 20

# The uninstaller Uninstall.exe wrote and started is signed too; it stays in
# the temporary folder until the next restart, as NSIS leaves its own.
wine "$win_uninst" /S || fail "the signed Uninstall.exe ended with status $?"
wait_uninstaller
[ ! -e "$dir" ] || fail "the signed uninstaller left the install folder"
inner=$(find "$WINEPREFIX/drive_c" -path '*/Temp/*' -name Un.exe | head -n 1)
[ -n "$inner" ] || fail "no uninstaller in the temporary folder"
expect_signed "$inner"

# The build without a certificate signs nothing.
for file in "$VELK_EXE" "$VELK_SETUP"; do
    ! osslsigncode verify -in "$file" >/dev/null 2>&1 || fail "the unsigned build's $(basename "$file") has a signature"
done
log "the unsigned build carries no signature"
