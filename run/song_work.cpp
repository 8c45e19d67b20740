/*
 * A pointer kept per thread lets song_found reach its song without a parameter.
 */
#include "song_work.h"

namespace {
thread_local song_work__* current = nullptr;
}  // namespace

song_work__* song_in_progress() { return current; }

// Keeps the outer song, so scopes can nest.
song_scope::song_scope(song_work__& work) : outer_(current) { current = &work; }

song_scope::~song_scope() { current = outer_; }

void song_found(const std::string& link) {
  if (current) current->link = link;
}
