/*
 * Holds the text of the help option as one fixed string. It restates by hand limits, orders and
 * ranges that are set elsewhere in the program, and no check ties the two together, so a change to
 * an option, a limit or a log format has to be carried over here as well.
 */
#include "options.h"

namespace kxsim {

// Several passages mirror the fault code: the list of kinds follows the order of the kind table
// and of the FAULTS line, the replace, silence and shape order follows FaultSet::plan, the ranges
// for --random-faults follow drawRandom, the byte 0xA5 follows kExtraByte, and the limit of 10
// percent follows RandomFaults::kMaxPpm, which is 100000 millionths. A new kind therefore touches
// the list, the count of eleven, the order of application and, if it can be drawn at random, the
// soak test paragraph.
QString helpText()
{
    // The delimiter `help` is needed: the text itself contains a closing bracket followed by a
    // quote, after "325 bytes out", which would end a plain raw string there. Line breaks and
    // leading spaces are printed as they stand, so the text must not be indented to fit the code,
    // and the usage line starts right behind the opening bracket to avoid an empty first line.
    // Backslashes would not act as escapes here either.
    return QStringLiteral(R"help(Usage: kx7300e-sim [OPTIONS]

A virtual KX7300E multi-channel temperature module (or several on one line)
answering MODBUS-RTU requests on a pseudo-terminal. It makes the link
DIR/dev/COMn to the terminal, prints "READY <link> <device>" on stdout once it
answers, logs the traffic, and removes the link when it ends (SIGTERM, SIGINT).

Requests it answers (byte 0: the module's address, or 250 for the first module):
  03 CH FIRST 00 COUNT     temperatures of sensors FIRST.. (0 counts as 1);
                           channel outside 1..10: exception 02
  06 0C CH 01 N            search channels CH..CH+N-1; each keeps the sensors
                           found at positions 1.. in sensor order, the rest empty
  22 01 CH POS 04          read in the one sensor wired to CH, store it at POS
  22 02 CH 00 COUNT        read back positions 1..COUNT of channel CH
  22 0C CH POS S0..S7      write a serial number to a position
  25 02 00 00 01           read the device address
  other function codes: exception 01. Bad CRC or unknown address: no answer
  (but see --fault garbage).

Line:
  --link-dir DIR           folder that gets dev/COMn (default: current folder)
  --port N                 the n of COMn, 1..255 (default 4)
  --device PATH            use this serial device instead of a pseudo-terminal
  --baud B                 line rate, 10 bits a byte, both ways (default 9600):
                           see "Line time and collisions" below
  --answer-delay MS        pause between the end of a request on the line and
                           the first byte of its reply (default 10)
  --deliver-every MS       hand bytes over in blocks at most every MS ms (0..50),
                           as a USB adapter does (default 0: each byte as it
                           ends on the line)

Modules:
  --module ADDR            a module at address 1..249 (repeatable; default: one
                           module at 1)
  --sensors N | C1,...,C10 sensors wired per channel, 0..160 (default 40 each)
  --sensors-for ADDR:N | ADDR:C1,...,C10
                           the same for one module (repeatable)
  --seed S                 seed of the serial numbers (default 1); serials are
                           28 XX XX XX XX 00 00 CRC, all distinct
  --blank-memory           memories start empty instead of holding sensor k of
                           each channel at position k
  --fixed                  fixed temperatures, in hundredths of a degree:
                             (channel - 2) * 1000 + position * 10 + address % 10
                           e.g. address 1, channel 4, position 7 reads 20.71;
                           channel 1 reads below zero up to position 98. The
                           value goes with the position read, whichever of the
                           channel's sensors is stored there.
                           Without it temperatures drift slowly, mostly between
                           15 and 30 degrees, a few slightly below zero.
  --not-wired [ADDR:]CH:N  sensor N of channel CH is off the bus: where its
                           serial is stored the module reads 0xBAD2, and a
                           search or read-in does not find it (repeatable)
  --not-recognised [ADDR:]CH:N
                           sensor N of channel CH reads 0xB492 (repeatable)
                           Without either option and without --fixed, sensors 7
                           of channel 3 and 21 of channel 8 are not wired and
                           sensor 13 of channel 5 is not recognised, where they
                           exist.

Faults: --fault KIND[,FILTER...]   (repeatable)
  no-answer                send nothing
  late:MS                  send MS later than usual
  short:N                  send only the first N bytes
  corrupt:I                invert every bit of byte I (counted from 0)
  pieces:SIZE:MS           send SIZE bytes at a time, MS pauses in between
  extra:N                  send N bytes 0xA5 right behind the reply (with its
                           last byte, in one write)
  exception:CODE           send the exception reply ADDR, FC | 0x80, CODE
                           (1..255), CRC instead of the reply
  garbage:N                send N pseudo-random bytes instead of the reply;
                           however many of them a master reads, their CRC
                           fails. Also answers requests to addresses where no
                           module is: with addr=A a bus scan meets garbage at A
  duplicate[:GAP]          send the reply twice, the copy GAP ms (default 0:
                           right behind) after the first one ended on the line
  echo                     first send the request back as it comes in, byte
                           for byte (a transceiver or RS-485 adapter that
                           hears itself), then the reply after the answer
                           delay; also where no module answers
  echo:only                send the request back instead of the reply
  noise:N                  send N random bytes right behind the reply (with
                           its last byte, in one write), the same ones for
                           the same --random-faults SEED
  A reply held past the tool's deadline is late:MS with MS beyond it.
  Filters: fc=F, addr=A, channel=C (byte 2 of a temperature read, byte 3 of a
  search or a 0x22 request), after=K (leave the first K matching requests
  alone), count=K (then apply to K requests only). Only requests that a module
  answers are counted, except by garbage and echo, which count every request
  with a good CRC. A reply is first replaced (exception, garbage), then
  silenced or shaped (no-answer, echo:only, corrupt, short, extra, noise,
  late, pieces, in this order); duplicate repeats it as shaped, in pieces
  too, GAP ms after the first copy however late that was.
  Example: --fault short:5,fc=3,channel=4,count=1

  --random-faults PERCENT[:SEED]
                           for a soak test: each reply a module sends gets at
                           most one fault, each of these kinds with the chance
                           PERCENT/100 (0..10, e.g. 2.5): no-answer, late:MS
                           (50..400), short:N (0..length-1), corrupt:I (one
                           byte), pieces:SIZE:MS (1..8 bytes, 5..40 ms),
                           extra:N (1..8), exception:CODE (2 or 4),
                           duplicate:GAP (0..50), echo or, one time in four,
                           echo:only, noise:N (1..8). SEED (default 1) makes a
                           run repeatable: the same requests get the same
                           faults and the same noise.

  Every fault applied is logged as a line "NOTE fault TEXT": for --fault the
  option's text as given, for --random-faults the kind and its numbers as
  --fault takes them (e.g. "NOTE fault corrupt:7", "NOTE fault pieces:3:20").
  The word after "fault" and before ':' or ',' is the kind. At the end
  (SIGTERM, SIGINT) stderr gets one line with the count of each of the eleven
  kinds, in the order of the list above, e.g.
    FAULTS no-answer=12 late=9 ... garbage=0 duplicate=8 echo=9 noise=10

Line time and collisions:
  A terminal hands bytes over at once; the simulator times them as a line of
  --baud would. A request is on the line from its first byte for 10 bits a
  byte (longer if its bytes come slower); its reply starts --answer-delay
  after its last byte. What the simulator sends goes out no faster than the
  line rate; each byte is handed over once it has ended on the line (10 bits
  after it began), as a receiver gets it.
  The line is half-duplex: from the moment a request is taken until its echo,
  reply and duplicate have ended on the line, the module is busy. Request
  bytes that come in while it has bytes on the line are a collision, logged as
    NOTE collision: <bytes> came in while <what was on the line>
  e.g. "while sending the reply 01 03 ... (50 of 325 bytes out)". Request
  bytes that come in while a reply or a duplicate is only due (a late reply,
  the gap before a duplicate) overtake it: logged as "NOTE overtaken: ...
  came in while the reply ... was due in 180 ms", not counted. Each busy time counts once,
  however many bytes run into it. The module does not listen while it sends:
  it finishes its echo, reply and duplicate unchanged and answers the request
  that collided or overtook after them: right behind them when its answer
  delay has passed by then (a late reply and the answer to the request that
  overtook it come back to back). At the end stderr gets the line
  "COLLISIONS N" after the FAULTS line, also when N is 0.

Unplugging: --unplug-every SECONDS[:DOWN_MS]
                           for a soak test of reconnecting: after SECONDS
                           (at least 0.1, decimals allowed) the terminal is
                           pulled: the link goes, the terminal closes (a port
                           the tool holds open on it fails), the log gets
                           "NOTE unplugged". DOWN_MS later (default 1000) a new
                           terminal comes under the same link, the log gets
                           "NOTE replugged <device>", and SECONDS later the
                           next unplug follows. The modules keep their memories
                           and temperatures. Not with --device.

Output:
  --log FILE               traffic log (default: stderr), one line each:
                             SECONDS WALLCLOCK RX <request bytes>
                             SECONDS WALLCLOCK TX @SECONDS <reply bytes>
                             SECONDS WALLCLOCK DROP <bytes that made no request>
                             SECONDS WALLCLOCK NOTE <text>
                           SECONDS run from the start (ms resolution); a TX line
                           is written when the last byte went out, @ gives the
                           time of the first; an echo and a duplicate get TX
                           lines of their own. A reply cut off by an unplug or
                           the end gets the line "NOTE reply cut off after N of
                           M bytes" instead ("echo cut off", "duplicate cut
                           off" for those), and requests still queued behind
                           it "NOTE N requests left unanswered".
  --list-serials           print "ADDR CH N XX XX XX XX XX XX XX XX" for every
                           sensor (N: its number, which is its position in a
                           commissioned memory), followed by "not-wired" or
                           "not-recognised" where that applies, and exit
  -h, --help               show this text and exit

Whole numbers may also be given in hexadecimal, as 0x22 (PERCENT and SECONDS
not).

Exit status: 0 after SIGTERM or SIGINT, --help or --list-serials; 1 when the
terminal, device, link or log cannot be made; 2 for a bad command line.
)help");
}

} // namespace kxsim
