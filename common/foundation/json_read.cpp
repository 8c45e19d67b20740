#include "json_read.h"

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
