// Holds the test programs' precompiled header (see velmora_test_pch).
int main() { return 0; }
