# What a request of the fakeweb log is, from its service and target; shared by roads.awk
# and repeats.awk (awk -f request_kind.awk -f roads.awk LOG).
function kind(service, target) {
  if (service == "spotify-accounts") return "token"
  if (service == "spotify-api") {
    if (target ~ /^\/v1\/playlists\//) return "playlist"
    if (target ~ /^\/v1\/albums\/[^\/?]+\/tracks/) return "album_page"
    if (target ~ /^\/v1\/albums\//) return "album"
    if (target ~ /^\/v1\/search/) return "search"
  }
  if (service == "deezer-api") {
    if (target ~ /^\/album\/upc:/) return "upc"
    if (target ~ /^\/album\/[0-9]+\/tracks/) return "track_list"
    if (target ~ /^\/track\/isrc:/) return "isrc"
  }
  return "other"
}
