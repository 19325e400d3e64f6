# Copies the text file FROM to TO with DOS line ends (CR LF), for the DOS
# package: cmake -DFROM=... -DTO=... -P dos_text.cmake
file(READ ${FROM} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")
