// Amounts of money as every screen, bulletin and listing writes them.
#pragma once

#include <string>

// n in decimal with a comma between each group of three digits.
std::string money_text (long n);
