int main() { return 2; }  // placeholder until the tool has sources
