# Copies the text file FROM to TO with DOS line ends (CR LF), for the DOS
# package; @VERSION@ in it becomes VERSION when that is given:
# cmake -DFROM=... -DTO=... [-DVERSION=...] -P dos_text.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${FROM} text)
if(DEFINED VERSION)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")
