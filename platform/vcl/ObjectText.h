#pragma once
// The text form of a component record, for people to read: "object Name:
// TClass", one "Property = value" line per stored property, the children
// nested two blanks deeper, "end". Strings are quoted with '' for a quote
// and #n for control characters, binary data is hex in braces, lists are
// in parentheses, sets in brackets, collections in angle brackets; a
// single, date or currency value carries its letter (s, d, c).
#include <QByteArray>
#include <QString>

namespace plat {

// Converts the "TPF0" record that starts at pos and moves pos past it.
// Raises EReadError for a record that is not whole (every length is checked
// against what is left; nesting is limited as in the reader).
QString ObjectBinaryToText(const QByteArray& data, qsizetype& pos);

} // namespace plat
