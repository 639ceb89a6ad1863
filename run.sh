#!/usr/bin/env bash
# Installs what is missing, builds the program and its fonts (not the tests), creates the database
# if there is none, and starts the program. The administrator of a new database is asked for
# first, so nobody waits through the build to answer; VELLIDOR_ADMIN_NAME /
# VELLIDOR_ADMIN_PASSWORD, when set, answer instead.
set -euo pipefail
cd "$(dirname "$0")"
admin_name="${VELLIDOR_ADMIN_NAME:-}"
admin_password="${VELLIDOR_ADMIN_PASSWORD:-}"
password_given="${VELLIDOR_ADMIN_PASSWORD+set}"
# The password stays in this shell alone: the build and the program started below never see it.
unset VELLIDOR_ADMIN_NAME VELLIDOR_ADMIN_PASSWORD
if [ ! -f build/data_link.db ]; then
  echo "No database yet: build/data_link.db will be created after the build."
  if [ -z "$admin_name" ]; then
    read -r -p "管理员用户名: " admin_name
  fi
  if [ -z "$password_given" ]; then
    read -r -s -p "管理员密码: " admin_password; echo
    read -r -s -p "再次输入密码: " again; echo
    if [ "$admin_password" != "$again" ]; then
      echo "两次输入的密码不一致，数据库没有创建。" >&2
      exit 2
    fi
  fi
  if [ -z "$admin_password" ]; then
    echo "管理员密码不能为空，数据库没有创建。" >&2
    exit 2
  fi
fi
./scripts/install-deps.sh
./scripts/build.sh vellidor report_fonts
if [ ! -f build/data_link.db ]; then
  # Handed to the one command through its environment: never on a command line or in a file.
  VELLIDOR_ADMIN_NAME="$admin_name" VELLIDOR_ADMIN_PASSWORD="$admin_password" ./build/vellidor --init-db
fi
unset admin_password
exec ./build/vellidor "$@"
