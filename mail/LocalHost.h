// The local machine's name and address, as the SMTP send and the POP3 log-in
// look them up before they connect.
#pragma once

// The host name into name and the dotted form of its first address into
// address; false when a step fails.
bool GetLocalHostNameAndAddress(char* name, int nameSize, char* address, int addressSize);
// GetLocalHostNameAndAddress with two 260-byte buffers; its result.
bool ProbeLocalHost();
