/* Writes through a null pointer on every input: a fault of memory. */
int main(void)
{
    /* volatile, so that the compiler keeps the store as it stands. */
    volatile int *volatile nowhere = 0;
    *nowhere = 1;
    return 0;
}
