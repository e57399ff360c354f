$AREA NETMAIL
$FROMNAME Demo Sysop
$TONAME Uplink Hub
$TOAKA 2:240/100
$SUBJECT Willkommen im Demo-System
Hallo,

diese Netmail lag als Mail-Script im Data-Verzeichnis und wurde vom
ersten Lauf von korvalin gepostet.
