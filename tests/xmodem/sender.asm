; XMODEM sender test cartridge: sends a fixed 300-byte file, padded with 0x1A to three blocks
; of 128 bytes, over the serial port in checksum mode, then EOT.
;
; It waits for the receiver's NAK (ignoring everything else), sends block 1, and after each
; block waits for the answer: ACK sends the next block, NAK repeats this one. After the last
; block it sends EOT and waits for its ACK.
;
; Internal RAM when it is done:
;   0x0200 word  0x5854 once the EOT was acknowledged
;   0x0202 word  blocks sent, repeats included
;   0x0204 word  repeats
;
; File byte n (0..299) is (n * 7 + 1) AND 0xFF.
;
; Assembled with: nasm -f bin -I tests/ -o sender.raw tests/xmodem/sender.asm

cpu 186
bits 16
org 0x0000

%include "xmodem/serial.inc"

BLOCKS     equ 3

DONE       equ 0x0200
SENT       equ 0x0202
REPEATS    equ 0x0204
number     equ 0x0206       ; byte: the block being sent

start:
    START_UP
    xor ax, ax
    mov [DONE], ax
    mov [SENT], ax
    mov [REPEATS], ax

.wait_nak:
    call read_byte
    cmp al, NAK
    jne .wait_nak

    mov byte [number], 1
    mov si, file_data
send_block:
    inc word [SENT]
    mov al, SOH
    out P_SERIAL_DATA, al
    mov al, [number]
    out P_SERIAL_DATA, al
    not al
    out P_SERIAL_DATA, al
    mov bx, si
    mov cx, 128
    xor dl, dl
.data:
    mov al, [cs:bx]
    inc bx
    out P_SERIAL_DATA, al
    add dl, al
    loop .data
    mov al, dl
    out P_SERIAL_DATA, al
.answer:
    call read_byte
    cmp al, ACK
    je .acknowledged
    cmp al, NAK
    jne .answer
    inc word [REPEATS]
    jmp send_block
.acknowledged:
    mov si, bx
    inc byte [number]
    cmp byte [number], BLOCKS + 1
    jne send_block

.eot:
    mov al, EOT
    out P_SERIAL_DATA, al
.eot_answer:
    call read_byte
    cmp al, NAK
    je .eot
    cmp al, ACK
    jne .eot_answer
    mov word [DONE], 0x5854
halt:
    jmp halt

; Waits for a serial byte and returns it in AL.
read_byte:
    in al, P_SERIAL_STATUS
    test al, 1
    jz read_byte
    in al, P_SERIAL_DATA
    ret

file_data:
%assign n 0
%rep 300
    db (n * 7 + 1) & 0xFF
%assign n n + 1
%endrep
    times BLOCKS * 128 - 300 db 0x1A

    FOOTER 0x59, 0x00           ; no save memory
