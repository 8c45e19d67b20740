# Counts, by kind, the requests of a fakeweb log that repeat a request made earlier in the
# same log (the same service and target, byte for byte): the answers a run fetched twice.
# Prints one line per kind: KIND REQUESTS REPEATED. Run with request_kind.awk before it.

{
  k = kind($1, $3)
  ++requests[k]
  if (seen[$1 " " $3]++) ++repeated[k]
}

END {
  for (k in requests) print k, requests[k], repeated[k] + 0
}
