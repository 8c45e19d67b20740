/*
 * Maps each layout to dump's arguments; an indent of -1 means one line.
 */
#include "json_write.h"

std::string json_written(const json_value& value, json_layout layout) {
  return value.dump(layout == json_layout::indented ? 2 : -1, ' ', layout == json_layout::ascii,
                    json_value::error_handler_t::replace);
}
