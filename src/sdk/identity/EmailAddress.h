#pragma once
// E-mail addresses as the sign-in stand-in accepts them.
#include <string>
#include <string_view>

namespace sdk::identity {

// Surrounding white space removed and ASCII letters lower-cased: accounts are matched without
// regard to case, so "Ann@Example.com" and "ann@example.com" are one account.
std::string NormalizeEmail(std::string_view email);

// A plain ASCII address "local@domain" of at most 254 characters: the local part is 1 to 64
// letters, digits or !#$%&'*+/=?^_`{|}~.- with no dot at either end and no two dots in a row;
// the domain has at least two dot-separated labels of letters, digits and inner hyphens
// (1 to 63 each) and ends in a label of two or more letters. Quoted local parts, comments,
// address literals and non-ASCII addresses are refused.
bool IsValidEmail(std::string_view email);

// The stable account id of an address: 32 hex digits of a BLAKE2b hash of its normalised form,
// the same on every device and in every data folder.
std::string AccountIdForEmail(std::string_view email);

}  // namespace sdk::identity
