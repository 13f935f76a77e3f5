#pragma once

// htonl, ntohl, htons and ntohs from the system's own socket header, for the
// layers above that hold addresses in both byte orders.
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#endif
