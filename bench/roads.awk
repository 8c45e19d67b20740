# Splits the fakeweb request log of one songhop run ("SERVICE METHOD TARGET STATUS" per
# line, in order) into the requests of each track and names the road that ended the track.
#
# A track that makes requests begins with the read of its Spotify album,
# /v1/albums/ID?... (its further pages are /v1/albums/ID/tracks). What follows is the order
# songhop's converter keeps:
#   own album:   Deezer /album/upc:...; when Deezer has it, /album/N/tracks and its pages.
#                Nothing after that: the song was in the list (road "own_album").
#                No /album/upc: after the album read: the album has no external_ids and
#                the track ends unconverted (road "no_upc"), or Spotify answered the
#                album read with 404 (road "no_album": an episode, whose show is no album).
#   soundtrack:  Spotify /v1/search, then for each candidate its album read (and pages) and
#                /album/upc:. A candidate without a UPC, or one that Deezer has (its track
#                list read), ends the track (road "soundtrack").
#   ISRC:        Deezer /track/isrc:... ends the track (road "isrc").
# After a search an album read is always a candidate: the track cannot end there without a
# candidate or the ISRC lookup. Token requests (at the start, or a renewal) and the
# playlist's pages count as "setup". Tracks that make no request (cache hits, entries
# without a track id) do not show in the log; bench/run counts them from the run's files.
#
# Prints one line per road: ROAD TRACKS REQUESTS. Run with request_kind.awk before it.

# Skips the further pages of what was just read.
function pages(k) {
  while (i < n && request[i] == k) ++i
}

{
  k = kind($1, $3)
  if (k == "token" || k == "playlist") ++setup
  else if (k == "other") ++other
  else {
    status[n] = $4
    request[n++] = k
  }
}

END {
  roads["own_album"] = roads["no_upc"] = roads["no_album"] = roads["soundtrack"] = roads["isrc"] = 0
  i = 0
  while (i < n) {
    if (request[i] != "album") { ++other; ++i; continue }
    start = i
    ++i; pages("album_page")
    if (status[start] == 404) {
      road = "no_album"
    } else if (i >= n || request[i] != "upc") {
      road = "no_upc"
    } else {
      ++i; pages("track_list")
      road = "own_album"
      if (i < n && request[i] == "search") {
        ++i
        road = ""
        while (road == "" && i < n && request[i] == "album") {
          ++i; pages("album_page")
          if (i >= n || request[i] != "upc") { road = "soundtrack"; break }
          ++i
          if (i < n && request[i] == "track_list") { pages("track_list"); road = "soundtrack" }
        }
        if (road == "") road = "isrc"
      }
      if (road == "isrc" || (road == "own_album" && i < n && request[i] == "isrc")) {
        road = "isrc"
        if (i < n && request[i] == "isrc") ++i
      }
    }
    ++roads[road]
    spent[road] += i - start
  }
  for (road in roads) print road, roads[road], spent[road] + 0
  print "setup", 0, setup + 0
  print "other", 0, other + 0
}
