#!/bin/sh
# makensis making a 64-bit installer (a 32-bit one does not run on Debian's
# 64-bit Wine). CPack splits the words of extra arguments, so the target goes
# in here as one.
exec makensis "-XTarget amd64-unicode" "$@"
