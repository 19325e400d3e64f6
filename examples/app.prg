// A program of your own that uses the module: MAKEDBFS(), the module that
// schemakr wrote, is called once at start-up, so that every table the
// program works on exists, then one of them is opened.
//
//    Harbour:    hbmk2 app.prg MAKEDBFS.PRG
//    Clipper 5:  clipper app /n, clipper makedbfs, rtlink fi app,makedbfs
#include "set.ch"

#ifdef __HARBOUR__
// Plain lines on standard output, so that the example runs in any terminal
// and through a pipe; a full-screen program leaves this out.
REQUEST HB_GT_CGI_DEFAULT
#endif

PROCEDURE Main()
#ifdef __HARBOUR__
   // On Linux, Harbour finds DOS's upper-case table names (CUSTOMER.DBF)
   // only when it upper-cases every file name it is given.
   Set(_SET_FILECASE, "UPPER")
#endif
   MAKEDBFS()

   USE CUSTOMER
   ? "CUSTOMER is open:", LTrim(Str(FCount())), "fields,", LTrim(Str(LastRec())), "records"
   ?
   CLOSE DATABASES
   RETURN
