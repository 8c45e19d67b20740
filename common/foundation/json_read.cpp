#include "json_read.h"

#include <memory>

bool str2json(const std::string& text, Json::Value& value, std::string* error_text) {
  std::string errors;
  bool ok = false;
  try {
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;  // a second value after the first is no answer either
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ok = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  } catch (const std::exception& refused) {
    // The parser throws for some texts instead of saying no, deep nesting among them.
    errors = refused.what();
  }
  if (!ok) value = Json::Value();
  if (error_text) *error_text = errors;
  return ok;
}

const Json::Value& json_member(const Json::Value& value, const char* name) {
  if (!value.isObject() || !value.isMember(name)) return Json::Value::nullSingleton();
  return value[name];
}

const Json::Value& json_element(const Json::Value& value, Json::ArrayIndex index) {
  if (!value.isArray() || index >= value.size()) return Json::Value::nullSingleton();
  return value[index];
}

std::string json_text(const Json::Value& value) {
  if (value.isString() || value.isNumeric() || value.isBool()) return value.asString();
  return std::string();
}

int json_int(const Json::Value& value) { return value.isInt() ? value.asInt() : 0; }
