# cmake -DIN=file.bin -DOUT=file.inc -P bin2inc.cmake: bytes as a C initialiser list.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUT} "${body}\n")
