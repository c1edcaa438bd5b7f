# A signed release, made as the build makes one with a certificate, but from
# the files this build made and with a throwaway self-signed certificate:
# the .exe signed by cmake/Sign.cmake, the installer by MakeInstaller.cmake,
# which has makensis sign the uninstaller and the installer. osslsigncode
# accepts all three as signed by that certificate, the signed installer
# installs, and what it installed runs. The unsigned build the other
# scenarios install carries no signature.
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
cmake "-DMAKENSIS=$VELK_MAKENSIS" "-DSCRIPT=$VELK_SOURCE/installer/win32/VelkTime.nsi" \
    "-DIDENTITY=$VELK_NSIS_IDENTITY" "-DEXE=$signing/VelkTime.exe" "-DICON=$VELK_SOURCE/forms/VelkTime.ico" \
    "-DOUTFILE=$setup" "${sign_args[@]}" -P "$VELK_SOURCE/installer/win32/MakeInstaller.cmake" \
    >"$signing/makensis.log" 2>&1 || fail "making the signed installer failed: $(tail -20 "$signing/makensis.log")"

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

# The build without a certificate signs nothing.
for file in "$VELK_EXE" "$VELK_SETUP"; do
    ! osslsigncode verify -in "$file" >/dev/null 2>&1 || fail "the unsigned build's $(basename "$file") has a signature"
done
log "the unsigned build carries no signature"
