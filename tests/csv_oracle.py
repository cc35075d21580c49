# Reads CSV texts with Python's csv module, for the reader's tests to compare their rows with.
# Input (the file named first): each text as its length in decimal, a line end, then its bytes.
# Output: a line per text, "error" when the module refuses it, else its rows separated by blanks, each row
# its fields separated by commas, each field "x" and its bytes in hex. Rows with no field (empty lines) are
# left out: the reader under test skips them.
import csv
import io
import sys

data = open(sys.argv[1], 'rb').read()
at = 0
out = []
while at < len(data):
    end = data.index(b'\n', at)
    size = int(data[at:end])
    text = data[end + 1:end + 1 + size].decode('latin-1')
    at = end + 1 + size
    try:
        rows = [row for row in csv.reader(io.StringIO(text, newline=''), strict=True) if row]
        out.append(' '.join(','.join('x' + field.encode('latin-1').hex() for field in row) for row in rows))
    except csv.Error:
        out.append('error')
sys.stdout.write('\n'.join(out) + '\n')
