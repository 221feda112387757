/* The receipt DriverOnSim.c sells on dravlin-sim, and the test then looks for on the roll. */
#ifndef DRIVER_ON_SIM_SALES_H
#define DRIVER_ON_SIM_SALES_H

struct DriverSale {
    const char* name;
    int price;    /* hundredths */
    int quantity; /* thousandths */
    int rate;
    const char* amountText; /* price x quantity as the roll prints it */
    const char* rateLetter;
};

#define DRIVER_SALE_COUNT 2
static const struct DriverSale kDriverSales[DRIVER_SALE_COUNT] = {
    {"Hleb", 5990, 2000, 1, "119.80", "A"}, {"Mleko", 12950, 1500, 2, "194.25", "G"}};
#define DRIVER_SALES_TOTAL 31405
#define DRIVER_SALES_TOTAL_TEXT "314.05"
#define DRIVER_SALES_CASH 40000

/* The reply frames the register sends for the receipt: the subtotal read of the first readiness
   poll (a new connection knows no receipt yet), open, two lines each followed by the subtotal
   read of a readiness poll (a receipt believed open is the register's word), subtotal, the
   totalizer read of the first payment, payment. Answers to ENQ (log-on, readiness) are not frames
   and do not count. */
#define DRIVER_SALES_REPLIES 9

#endif
