// Entry of the setup utility (placeholder until the start-up is built).
int main() { return 0; }
