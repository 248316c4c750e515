/* Never ends, and never prints. */
int main(void)
{
    for (;;) {
    }
}
