// A JioSaavn album's data: its id from its web page, and its songs from the JSON API, kept as
// a file per album in the work folder so that an album is asked for once.
#pragma once
#include <string>

#include "json_read.h"

// The album file of an album link (a candidate's "url" or an album's "perma_url"):
// album_jsons_f + the link's last part + ".json".
std::string album_file(const std::string& album_link);

// The value in file when it parses and holds member (any value when member is empty);
// otherwise the answer to a GET of address, which then replaces the file's content when it
// parses and holds member. 1 when value holds such an answer, 0 otherwise: a failed
// download or an unusable answer leaves the file as it was.
int download_or_read_json(const std::string& address, const std::string& file, json_value& value,
                          const std::string& member);

// The album with this id (digits) through the JSON API, kept in album_file(album_link).
// False when neither the file nor the service gives an answer holding "albumid".
bool read_album(const std::string& album_link, const std::string& album_id, json_value& album);

// The album id in the album's web page at page_address: after "params":{"albumid":" or,
// when the page has no such marker, after "album_id":". Empty when the page cannot be had
// or holds neither, or when what follows is not an id (digits).
std::string get_album_id(const std::string& page_address);
// The id after the first of those markers in a page's text; empty when none.
std::string album_id_in_page(const std::string& page);
