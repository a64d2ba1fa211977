// Entry of the game (placeholder until the run order is built).
int main() { return 0; }
