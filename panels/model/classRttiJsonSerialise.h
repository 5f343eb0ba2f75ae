#pragma once
// The published properties of an object as the pairs of a JSON object, and
// back, from the object's own property table (platform/vcl's PLAT_CLASS and
// declareProperties): a class whose state is held in properties needs no
// JSON code of its own, and whatever a subclass declares is stored with it.
//
// Written by kind: integers and floats as numbers, enumerations and Booleans
// as ordinal numbers, characters and strings as strings, sets as their text
// ("[a,b]"), a class reference as "classRef:<name>" with a placeholder text.
// Sub-objects, string lists, binary data and references are not written.
#include <QString>

#include <cstdint>

namespace plat {
class JsonObject;
class Persistent;
} // namespace plat

enum TRttiJsonOption : uint32_t { rjoFields = 1, rjoProperties = 2, rjoClassName = 4 };
using TRttiJsonOptions = uint32_t;

// The four visibilities of a member. The property tables hold the published
// members; a call that leaves published out of its set writes nothing.
enum TMemberVisibility : uint32_t { mvPrivate = 1, mvProtected = 2, mvPublic = 4, mvPublished = 8 };
using TMemberVisibilities = uint32_t;
constexpr TMemberVisibilities AllVisibilities = 15;

// The placeholder of a class reference.
QString ClassReferenceText();

// Appends the object's properties to json (nothing for a null object or
// empty options). writableOnly leaves out properties without a setter,
// declaredOnly those the class's base already has. A getter that fails
// adds "error:<name>" with its message and the failure goes on to the caller.
// The fields option has no table of its own: the tables list properties only.
void RttiObjectToJson(plat::JsonObject& json, const plat::Persistent* obj, bool writableOnly, bool declaredOnly,
                      TRttiJsonOptions options, TMemberVisibilities visibilities = AllVisibilities);

// Sets the writable properties named by json's keys through their setters,
// in property order. A JSON value of another kind than its property (a
// string for an integer, a number outside an enumeration's members) throws
// plat::EConvertError; the pairs read before it stay applied, so callers
// that must not be left half-read read into a scratch object first. Null,
// array and object values, read-only properties and keys that name no
// property are ignored.
void RttiObjectFromJson(const plat::JsonObject& json, plat::Persistent* obj, TRttiJsonOptions options);

// Set text "[a,b]" of a bit set over names, and back (brackets and blanks
// optional; a name that is no member throws plat::EConvertError).
QString RttiSetToText(int64_t bits, const QStringList& names);
int64_t RttiTextToSet(const QString& text, const QStringList& names);
