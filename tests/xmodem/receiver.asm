; XMODEM receiver test cartridge: receives one file over the serial port in checksum mode and
; keeps it in cartridge RAM (32 KB, bank 0, segment 0x1000).
;
; It first asks for CRC mode with a 'C' and waits a few frames; a checksum-only sender does not
; answer that, so it then sends NAK. Each block is checked (complement, checksum, number): a
; good new block is kept and acknowledged, a repeat of the last one acknowledged and dropped, a
; damaged one refused with NAK. Block 2 is refused once on its first arrival, as if the line had
; damaged it, so that the sender has to repeat it. The EOT is acknowledged and ends the run.
;
; Cartridge RAM layout:
;   0x0000 word  0x5852 once the EOT was acknowledged
;   0x0002 word  file bytes kept (a multiple of 128)
;   0x0004 word  blocks read, repeats and refused ones included
;   0x0006 word  serial bytes read
;   0x0008 byte  bytes that answered the 'C'
;   0x0009 byte  damaged blocks refused
;   0x0100       every byte read from the serial port, in order, up to 0x3FFF
;   0x4000       the file, up to 0x7FFF
;
; Assembled with: nasm -f bin -I tests/ -o receiver.raw tests/xmodem/receiver.asm

cpu 186
bits 16
org 0x0000

%include "xmodem/serial.inc"

SRAM_SEG   equ 0x1000
H_DONE     equ 0x0000
H_LENGTH   equ 0x0002
H_BLOCKS   equ 0x0004
H_READ     equ 0x0006
H_EARLY    equ 0x0008
H_DAMAGED  equ 0x0009
RAW        equ 0x0100
FILE       equ 0x4000
FILE_END   equ 0x8000

; internal RAM
raw_ptr    equ 0x0400       ; word: where the next byte read is recorded
expected   equ 0x0402       ; byte: number of the next new block
refuse_two equ 0x0403       ; byte: block 2 is still to be refused once
number     equ 0x0404       ; byte
complement equ 0x0405       ; byte
BUFFER     equ 0x0500       ; the 128 data bytes of the block being read

start:
    START_UP
    mov ax, SRAM_SEG
    mov es, ax
    xor ax, ax
    xor di, di
    mov cx, 0x80
    rep stosw                   ; header and start of the record cleared
    mov word [raw_ptr], RAW
    mov byte [expected], 1
    mov byte [refuse_two], 1
    mov di, FILE

    ; Ask for CRC mode and give the sender a few frames to answer.
    mov al, 'C'
    out P_SERIAL_DATA, al
    mov cx, 0x8000
.wait_c:
    in al, P_SERIAL_STATUS
    test al, 1
    jz .no_answer
    call read_byte
    inc byte [es:H_EARLY]
.no_answer:
    loop .wait_c

    mov al, NAK                 ; checksum mode
    out P_SERIAL_DATA, al

next:
    call read_byte
    cmp al, SOH
    je block
    cmp al, EOT
    je end_of_file
    jmp next                    ; anything else between blocks is ignored

block:
    inc word [es:H_BLOCKS]
    call read_byte
    mov [number], al
    call read_byte
    mov [complement], al
    mov si, BUFFER
    mov cx, 128
    xor dl, dl
.data:
    call read_byte
    mov [si], al
    inc si
    add dl, al
    loop .data
    call read_byte
    cmp al, dl
    jne damaged
    mov al, [number]
    add al, [complement]
    cmp al, 0xFF
    jne damaged
    mov al, [number]
    cmp al, [expected]
    je .new
    inc al
    cmp al, [expected]
    je acknowledge              ; a repeat of the last block kept
    jmp damaged
.new:
    cmp al, 2
    jne .keep
    cmp byte [refuse_two], 0
    je .keep
    mov byte [refuse_two], 0
    jmp refuse
.keep:
    cmp di, FILE_END
    jae .full
    mov si, BUFFER
    mov cx, 128
    rep movsb                   ; DS:SI (internal RAM) to ES:DI (cartridge RAM)
    add word [es:H_LENGTH], 128
.full:
    inc byte [expected]
acknowledge:
    mov al, ACK
    out P_SERIAL_DATA, al
    jmp next

damaged:
    inc byte [es:H_DAMAGED]
refuse:
    mov al, NAK
    out P_SERIAL_DATA, al
    jmp next

end_of_file:
    mov al, ACK
    out P_SERIAL_DATA, al
    mov word [es:H_DONE], 0x5852
halt:
    jmp halt

; Waits for a serial byte and returns it in AL; records it in cartridge RAM and counts it.
read_byte:
    in al, P_SERIAL_STATUS
    test al, 1
    jz read_byte
    in al, P_SERIAL_DATA
    push bx
    mov bx, [raw_ptr]
    cmp bx, FILE
    jae .counted
    mov [es:bx], al
    inc bx
    mov [raw_ptr], bx
.counted:
    pop bx
    inc word [es:H_READ]
    ret

    FOOTER 0x58, 0x02           ; 32 KB cartridge RAM
