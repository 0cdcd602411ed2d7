#pragma once
// Numbers the tables of one parse for the table pass; one instance per parse
// result, shared by its copies. Tables are not yet drawn as images, so there
// is nothing to number.
namespace nv {

class TableOccurrences {};

}  // namespace nv
