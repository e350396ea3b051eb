// The floor of a hand-off: a static program that does nothing.
int main() { return 0; }
