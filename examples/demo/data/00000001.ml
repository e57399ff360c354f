$AREA NETMAIL
$FROMNAME Demo Sysop
$TONAME Uplink Hub
$TOAKA 2:240/100
$SUBJECT Welcome to the demo system
Hello,

this netmail was written as a mail script into the Data directory and
posted by the first run of korvalin.
