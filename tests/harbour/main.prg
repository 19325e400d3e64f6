// The user's side of the round trip: a program that runs the generated
// module, which Harbour compiles into the procedure MAKEDBFS.
REQUEST HB_GT_CGI_DEFAULT

PROCEDURE Main()
   MAKEDBFS()
   RETURN
