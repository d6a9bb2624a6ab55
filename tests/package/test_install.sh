#!/usr/bin/env bash
# The package installed on this machine as a lab installs it: apt-get
# install of the .deb, the debconf question answered by its default, the
# group pptb made by the maintainer scripts. A new user gets real-time
# priority only once in the group, in a login session (runuser -l), as
# `pptb --check` reports it; answered no (dpkg-reconfigure), the limits are
# moved aside. Then the user is removed and the package purged: the machine
# is left as it was (the group too, when the test made it).
#   test_install.sh PACKAGE_DIR VERSION   (the .deb of package_deb)
# Exit 77 (skipped) when not root, when pptb is installed here already, or
# when installing it would install other packages too.
set -u
deb=$(readlink -f "$1/pptb_${2}_$(dpkg --print-architecture).deb")
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[[ -f "$deb" ]] || { echo "FAIL: no package $deb"; exit 1; }
if [[ $(id -u) -ne 0 ]]; then
    echo "not root: the package is not installed here (skipped)"
    exit 77
fi
for tool in apt-get dpkg runuser adduser deluser debconf-set-selections dpkg-reconfigure flock; do
    command -v "$tool" >/dev/null || { echo "no $tool here (skipped)"; exit 77; }
done

# One install test at a time on this machine; dpkg's own lock is waited for.
exec 9>"${TMPDIR:-/tmp}/pptb-install-test.lock"
flock -w 900 9 || { echo "FAIL: another install test held the lock for 15 minutes"; exit 1; }
if [[ "$(dpkg-query -W -f='${Status}' pptb 2>/dev/null)" == *" installed" ]]; then
    echo "pptb is installed on this machine already: left as it is (skipped)"
    exit 77
fi
export DEBIAN_FRONTEND=noninteractive
apt_options=(-y -q -o DPkg::Lock::Timeout=600 --no-install-recommends)
# Only pptb itself may be installed: its dependencies must be here already,
# so that the purge leaves the machine as it was.
others=$(apt-get install -s "${apt_options[@]}" "$deb" 2>&1 | awk '$1 == "Inst" && $2 != "pptb" { print $2 }')
if [[ -n "$others" ]]; then
    echo "installing the package would install other packages as well ($(tr '\n' ' ' <<<"$others")): skipped"
    exit 77
fi

limits=/etc/security/limits.d/pptb.conf
group_was_there=false
getent group pptb >/dev/null && group_was_there=true
[[ -e "$limits" || -e "$limits.disabled" ]] && { echo "FAIL: $limits is there without the package"; exit 1; }
user=pptbtest$$
installed=false
cleanup() {
    getent passwd "$user" >/dev/null && deluser --quiet --remove-home "$user" >/dev/null 2>&1
    if $installed; then
        apt-get purge "${apt_options[@]}" pptb >/dev/null 2>&1 || dpkg --purge pptb >/dev/null 2>&1
    fi
    if ! $group_was_there && getent group pptb >/dev/null; then
        delgroup --quiet --system pptb >/dev/null 2>&1 || groupdel pptb
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# pptb --check of the new user in a login session: its real-time line.
realtime_line() {
    runuser -l "$user" -c 'pptb --check' 2>/dev/null | grep '^real-time:'
}
# pam_limits raises the login's hard limits, which needs CAP_SYS_RESOURCE;
# a container may lack it even for root. There the limits cannot reach the
# user, and what is checked is that the login is in the group whose limits
# pam_limits reads.
limits_raisable=true
if ! (prlimit --pid "$BASHPID" --rtprio=20:20) 2>/dev/null; then
    limits_raisable=false
    echo "NOTE: this machine lets no process raise RLIMIT_RTPRIO (no CAP_SYS_RESOURCE, as in a container):"
    echo "      a login here cannot get the group's limits; checked instead: the login is in the group pptb"
fi
# The real-time line of a user in the group, where the machine allows it.
expect_allowed() {
    local when=$1 want=$2 line
    if $limits_raisable; then
        line=$(realtime_line)
        [[ "$line" == "$want"* ]] || fail "$when, a user in the group: $line"
        echo "$when: $line"
    else
        [[ " $(runuser -l "$user" -c 'id -nG') " == *" pptb "* ]] || fail "$when: the login is not in the group pptb"
    fi
}

# ---- installed, the question at its default ----
if ! apt-get install "${apt_options[@]}" "$deb" >"${TMPDIR:-/tmp}/pptb-install-$$.log" 2>&1; then
    cat "${TMPDIR:-/tmp}/pptb-install-$$.log"
    rm -f "${TMPDIR:-/tmp}/pptb-install-$$.log"
    echo "FAIL: apt-get install $deb"
    exit 1
fi
rm -f "${TMPDIR:-/tmp}/pptb-install-$$.log"
installed=true
[[ "$(dpkg-query -W -f='${Status}' pptb)" == "install ok installed" ]] || fail "pptb is not installed: $(dpkg-query -W pptb)"
getent group pptb >/dev/null || fail "the package made no group pptb"
[[ "$(getent group pptb | cut -d: -f3)" -lt 1000 ]] || fail "the group pptb is no system group: $(getent group pptb)"
[[ -f "$limits" && ! -e "$limits.disabled" ]] || fail "the limits are not in force: $(ls /etc/security/limits.d)"
[[ "$(debconf-show pptb 2>/dev/null | tr -d ' *')" == "pptb/realtime:true" ]] ||
    fail "the question's answer: $(debconf-show pptb 2>&1)"

adduser --quiet --disabled-password --gecos "" "$user" >/dev/null || fail "adduser $user"
line=$(realtime_line)
[[ "$line" == "real-time: not allowed (join group pptb: adduser USER pptb, then log in again), off - warning" ]] ||
    fail "a user outside the group: $line"
adduser --quiet "$user" pptb || fail "adduser $user pptb"
expect_allowed "in the group, logged in again" "real-time: allowed, taken at start-up with the memory locked"

# ---- answered no: the limits moved aside; yes again: back ----
echo "pptb pptb/realtime boolean false" | debconf-set-selections
dpkg-reconfigure -f noninteractive pptb || fail "dpkg-reconfigure pptb (no)"
[[ ! -e "$limits" && -f "$limits.disabled" ]] || fail "answered no, the limits are still in force"
line=$(realtime_line)
[[ "$line" == "real-time: not allowed"* ]] || fail "answered no, a user in the group: $line"
echo "pptb pptb/realtime boolean true" | debconf-set-selections
dpkg-reconfigure -f noninteractive pptb || fail "dpkg-reconfigure pptb (yes)"
[[ -f "$limits" && ! -e "$limits.disabled" ]] || fail "answered yes again, the limits are not back"
expect_allowed "answered yes again" "real-time: allowed"

# pptb-bench of the package runs and names its parts.
runuser -l "$user" -c 'pptb-bench --list' | grep -qx delay_drift || fail "the installed pptb-bench --list"

# ---- purged ----
deluser --quiet --remove-home "$user" >/dev/null 2>&1 || fail "deluser $user"
apt-get purge "${apt_options[@]}" pptb >/dev/null 2>&1 || fail "apt-get purge pptb"
installed=false
[[ -z "$(dpkg-query -W -f='${Status}' pptb 2>/dev/null | grep ' installed')" ]] || fail "pptb is still installed"
[[ ! -e "$limits" && ! -e "$limits.disabled" ]] || fail "the purge left $(ls /etc/security/limits.d/pptb.conf*)"
[[ -z "$(debconf-show pptb 2>/dev/null)" ]] || fail "the purge left the question's answer: $(debconf-show pptb)"

[[ $failures -eq 0 ]] && echo "installed, real-time for the group pptb, reconfigured and purged: all checks passed"
[[ $failures -eq 0 ]]
