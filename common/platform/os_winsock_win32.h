// Winsock, started once for the life of the process, for every file here that uses sockets.
#pragma once

bool winsock_ready();
