// Input rules shared by several screens: bank accounts, payment references, required fields.
#pragma once

#include <QString>

#include <optional>

// An 18-digit Serbian bank account number (bank, account, control) whose digits, taken as
// one number, leave 1 modulo 97 (ISO 7064 MOD 97-10). Only the digits are judged, so dashes
// and blanks may stand between them; a text without digits is invalid.
bool validateMod97(const QString &account);

// A payment reference of model 97: two control digits, then up to 20 digits or letters
// (A = 10 … Z = 35); blanks and "-" are ignored, letters in either case.
bool validateMod97ReferenceNumber(const QString &reference);

// The form fields' "required" rule: an absent or empty text gives the error text, anything
// else (blanks included) none.
std::optional<QString> requiredField(const std::optional<QString> &text);

// The e-mail address rule of every form that takes one: the whole text, as typed (a blank
// at either end fails), case-sensitively, against the shared pattern. Empty fails too.
bool isValidEmail(const QString &address);
