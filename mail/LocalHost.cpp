/*
 * Wraps the socket library's host name and address lookup; the probe discards both results and
 * reports only success.
 */
#include "LocalHost.h"

#include "CSocket.h"

bool GetLocalHostNameAndAddress(char* name, int nameSize, char* address, int addressSize)
{
    return GetHostNameAndAddress(name, nameSize, address, addressSize);
}

bool ProbeLocalHost()
{
    char name[260];
    char address[260];
    return GetLocalHostNameAndAddress(name, sizeof name, address, sizeof address);
}
