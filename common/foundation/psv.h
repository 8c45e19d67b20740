// PSV lines ("|"-separated fields, numbered from 1, no quoting) and sorted line lists.
#pragma once
#include <string>
#include <vector>

// True when the value can stand as a field of a line: it holds no "|", CR or LF, which
// would split it into further fields or lines.
bool psv_value_ok(const std::string& value);
// Field n (1-based) of the line; empty when n < 1 or the line has fewer fields.
std::string get_column(const std::string& line, int n, char separator);
void separate_columns(const std::string& line, std::vector<std::string>& out, char separator);
// Appends one entry per line of the file: the whole line (column 0) or that field.
void text_to_vector(const std::string& path, std::vector<std::string>& out, int column,
                    int skip_empty, int skip_first);
void psv_sorter_vec(std::vector<std::string>& lines, int column, int descending);
// Bisection over [low, high) of lines sorted ascending by the column; -1 when absent.
int binary_search_string_vec(const std::vector<std::string>& lines, int low, int high,
                             const std::string& key, int column);
// Inserts the line where an ascending sort by the column would put it (after equal keys).
void psv_insert_sorted(std::vector<std::string>& lines, const std::string& line, int column);
