// Text as a DOS screen holds it: the few non-ASCII characters of the
// program's French reports turned into code page 437 bytes, written out here
// independently of the product's converter.
#pragma once

#include <string>

std::string Cp437(std::string utf8);
